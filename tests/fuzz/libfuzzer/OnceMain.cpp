// Runs the libFuzzer entry once on each file named, without an application object as libFuzzer
// runs it, and prints how long each input took: the entry's check in builds without clang.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size);

int main(int argc, char **argv) {
  for (int I = 1; I < argc; ++I) {
    std::ifstream In(argv[I], std::ios::binary);
    if (!In)
      return 2;
    const std::vector<uint8_t> Data((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    const auto Start = std::chrono::steady_clock::now();
    LLVMFuzzerTestOneInput(Data.data(), Data.size());
    const auto Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
    std::printf("%s: %zu bytes in %.1f ms\n", argv[I], Data.size(), Ms);
  }
  return 0;
}
