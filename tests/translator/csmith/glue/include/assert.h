/* An assertion that fails prints its condition (runtime.c), so that the
 * output differs from the host's. */
#ifndef CSMITH_GLUE_ASSERT_H
#define CSMITH_GLUE_ASSERT_H

void csmith_assert_failed(const char* condition);
#define assert(condition) ((condition) ? (void)0 : csmith_assert_failed(#condition))

#endif
