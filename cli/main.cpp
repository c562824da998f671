#include <cstdio>

int main() {
  std::fputs("vizod-cli: nothing here yet\n", stderr);
  return 2;
}
