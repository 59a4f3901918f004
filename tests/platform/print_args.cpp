// Test helper for the program runner: writes every argument it was given to
// standard output, each as "<length>:<bytes>\n", writes one line to standard error
// and ends with the number of its arguments as exit code.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  std::printf("argc=%d\n", argc - 1);
  for (int i = 1; i < argc; ++i) {
    std::printf("%zu:", std::strlen(argv[i]));
    std::fwrite(argv[i], 1, std::strlen(argv[i]), stdout);
    std::printf("\n");
  }
  std::fflush(stdout);
  std::fprintf(stderr, "print_args: standard error\n");
  return argc - 1;
}
