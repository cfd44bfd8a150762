// What the Linux port layer tells a user whose run it had to stop.
#pragma once

// The advice after "siloset: WHAT: ERROR;" for an errno from open, mmap or
// ioperm, by what is known of the cause: no device file, no root, or a kernel
// that refuses even root.
const char* access_hint(int error, bool root);
