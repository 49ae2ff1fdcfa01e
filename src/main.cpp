#include <iostream>

int main() {
  std::cout << "kelmiro: the shell is not built yet\n";
  return 0;
}
