// Reads and writes a 512 KiB image as Intel-Hex, S2, S3 (S1: 64 KiB, all its addresses) and
// binary files, and lets srec_cat convert the same files, in one run. Prints the best of several
// runs for each, in milliseconds, and the ratio srec_cat / TALVEROS.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/pc_buffer.h"
#include "formats/binary_file.h"
#include "formats/intel_hex_reader.h"
#include "formats/intel_hex_writer.h"
#include "formats/load_state.h"
#include "formats/srecord_reader.h"
#include "formats/srecord_writer.h"
#include "platform/file_services.h"

extern char** environ;

namespace talveros {
namespace {

constexpr int RUNS = 7;

double best_ms(const std::function<void()>& work) {
  double best = 1e30;
  for (int i = 0; i < RUNS; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    work();
    auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return best;
}

void srec_cat(std::vector<std::string> args) {
  std::vector<char*> argv = {const_cast<char*>("srec_cat")};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;  // srec_cat warns about files without a header record
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int spawned = posix_spawnp(&pid, "srec_cat", &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) {
    std::fprintf(stderr, "srec_cat cannot be started\n");
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "srec_cat failed\n");
    std::exit(1);
  }
}

struct Format {
  const char* name;
  const char* file;
  int kind;  // 0 Intel-Hex, 1..3 S1..S3, 4 binary
  int32_t size;
  std::vector<std::string> srec_cat_format;
};

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s failed\n", what);
    std::exit(1);
  }
}

}  // namespace
}  // namespace talveros

int main(int argc, char** argv) {
  using namespace talveros;
  if (argc > 1 && chdir(argv[1]) != 0) return 1;
  PcBuffer buffer;
  check(buffer.allocate(0x80000) == 0x80000, "allocate");
  std::mt19937 random(42);
  for (int32_t i = 0; i < buffer.size(); ++i) buffer.data()[i] = static_cast<uint8_t>(random());

  const Format formats[] = {
      {"Intel-Hex", "bench.hex", 0, 0x80000, {"-intel", "-address-length=3"}},
      {"S1 (64 KiB)", "bench.s19", 1, 0x10000, {"-motorola", "-address-length=2"}},
      {"S2", "bench.s28", 2, 0x80000, {"-motorola", "-address-length=3"}},
      {"S3", "bench.s37", 3, 0x80000, {"-motorola", "-address-length=4"}},
      {"binary", "bench.bin", 4, 0x80000, {"-binary"}},
  };
  std::printf("%-12s %10s %10s %10s %10s %8s %8s\n", "format", "write ms", "srec_cat", "read ms", "srec_cat",
              "write x", "read x");
  for (const auto& f : formats) {
    // Both sides start from the same image file.
    std::string image = std::string("image_") + f.file + ".bin";
    {
      auto out = file_services().create_output(image);
      check(out && write_binary_bytes(*out, buffer, 0, f.size - 1) && out->finish(), "image");
    }
    double write_ms = best_ms([&] {
      auto out = file_services().create_output(f.file);
      bool ok = f.kind == 0   ? write_intel_hex_records(*out, buffer, 0, f.size - 1, 0)
                : f.kind == 4 ? write_binary_bytes(*out, buffer, 0, f.size - 1)
                              : write_srecord_records(*out, buffer, 0, f.size - 1, f.kind, 0);
      check(ok && out->finish(), "write");
    });
    double read_ms = best_ms([&] {
      auto in = file_services().open_input(f.file);
      check(in != nullptr, "open");
      if (f.kind == 4) {
        check(load_binary(*in, buffer, 0, f.size - 1) == BinaryLoad::DONE, "read");
      } else if (f.kind == 0) {
        check(load_intel_hex(*in, buffer, buffer.size(), 0) == LOAD_DONE, "read");
      } else {
        check(load_srecord(*in, buffer, buffer.size(), {}) == LOAD_DONE, "read");
      }
    });
    std::vector<std::string> write_args = {image, "-binary", "-o", std::string("sc_") + f.file};
    write_args.insert(write_args.end(), f.srec_cat_format.begin(), f.srec_cat_format.end());
    double sc_write_ms = best_ms([&] { srec_cat(write_args); });
    std::vector<std::string> read_args = {f.file};
    read_args.push_back(f.srec_cat_format[0]);
    read_args.insert(read_args.end(), {"-o", "sc_read.bin", "-binary"});
    double sc_read_ms = best_ms([&] { srec_cat(read_args); });
    std::printf("%-12s %10.2f %10.2f %10.2f %10.2f %8.1f %8.1f\n", f.name, write_ms, sc_write_ms, read_ms,
                sc_read_ms, sc_write_ms / write_ms, sc_read_ms / read_ms);
  }
  return 0;
}
