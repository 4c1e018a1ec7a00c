/* Linked into the C-library ports built for Windows: standard output in
   binary mode, so that a port writes its bytes as they are, LF without a CR
   before it, as the programs do on a pipe or a file. Standard input keeps
   the C library's text mode, which reads CR LF as one line break, as the
   programs do. Part of the benchmark only. */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

__attribute__((constructor)) static void binary_output(void) { _setmode(_fileno(stdout), _O_BINARY); }
