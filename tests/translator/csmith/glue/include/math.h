/* Csmith's csmith.h includes math.h; its programs without floating point use nothing of it. */
