// Reading and writing a 512 KiB image as Intel-Hex, S2, S3 (S1: 64 KiB, all its addresses can
// hold) and binary files, next to srec_cat converting the same files (its process start
// included, as a user runs it), all in wall-clock time. Compare TALVEROS_Write/x with
// SrecCat_Write/x and so on.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "formats/binary_file.h"
#include "formats/intel_hex_reader.h"
#include "formats/intel_hex_writer.h"
#include "formats/load_state.h"
#include "formats/srecord_reader.h"
#include "formats/srecord_writer.h"
#include "model/pc_buffer.h"
#include "platform/file_services.h"

// Times the same conversions twice, in-process through the reader and writer functions and as a
// spawned srec_cat process. A Kind passed as the benchmark argument selects a row of FORMATS, and
// with it the file name, the image size and the srec_cat options. Both sides share one Workspace,
// which changes the process's working directory, so the bare file names resolve only once it has
// been built. Failures abort the run instead of yielding a figure.
extern char** environ;

namespace talveros {
namespace {

// The values index FORMATS and the label names, and S1 to S3 are also passed to
// write_srecord_records as numbers 1 to 3, so all three must keep the same order.
enum Kind { INTEL = 0, S1 = 1, S2 = 2, S3 = 3, BINARY = 4 };

struct Format {
  const char* file;
  int32_t size;
  // The format name must come first: writing passes the whole list, reading only element 0.
  std::vector<std::string> srec_cat_format;
};

const Format FORMATS[] = {
    {"bench.hex", 0x80000, {"-intel", "-address-length=3"}},
    {"bench.s19", 0x10000, {"-motorola", "-address-length=2"}},
    {"bench.s28", 0x80000, {"-motorola", "-address-length=3"}},
    {"bench.s37", 0x80000, {"-motorola", "-address-length=4"}},
    {"bench.bin", 0x80000, {"-binary"}},
};

// A scratch directory with the image (random bytes) and one file of each format, written once.
struct Workspace {
  PcBuffer buffer;
  std::string dir;
  Workspace() {
    char templ[] = "/tmp/talveros-formats-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so templ holds the real path from here on.
    if (!mkdtemp(templ) || chdir(templ) != 0) std::abort();
    dir = templ;
    buffer.allocate(0x80000);
    // The fixed seed gives the same image in every run, which keeps results comparable.
    std::mt19937 random(42);
    for (int32_t i = 0; i < buffer.size(); ++i) buffer.data()[i] = static_cast<uint8_t>(random());
    for (int k = INTEL; k <= BINARY; ++k) {
      write(static_cast<Kind>(k));
      auto out = file_services().create_output(image(static_cast<Kind>(k)));
      // The last address is inclusive, and the raw image is cut to the format's size: for S1 it
      // covers 0 to 0xFFFF, so srec_cat converts the same bytes.
      if (!out || !write_binary_bytes(*out, buffer, 0, FORMATS[k].size - 1) || !out->finish()) std::abort();
    }
  }
  ~Workspace() {
    for (int k = INTEL; k <= BINARY; ++k) {
      unlink(FORMATS[k].file);
      unlink(image(static_cast<Kind>(k)).c_str());
      unlink((std::string("sc_") + FORMATS[k].file).c_str());
    }
    unlink("sc_read.bin");
    // rmdir removes only an empty directory, hence the unlinks above; those for files that were
    // never produced fail harmlessly.
    if (chdir("/") == 0) rmdir(dir.c_str());
  }
  static std::string image(Kind k) { return std::string("image_") + FORMATS[k].file; }

  void write(Kind k) {
    auto out = file_services().create_output(FORMATS[k].file);
    int32_t last = FORMATS[k].size - 1;
    bool ok = k == INTEL    ? write_intel_hex_records(*out, buffer, 0, last, 0)
              : k == BINARY ? write_binary_bytes(*out, buffer, 0, last)
                            : write_srecord_records(*out, buffer, 0, last, k, 0);
    if (!ok || !out->finish()) std::abort();
  }
  void read(Kind k) {
    auto in = file_services().open_input(FORMATS[k].file);
    bool ok = k == BINARY  ? load_binary(*in, buffer, 0, FORMATS[k].size - 1) == BinaryLoad::DONE
              : k == INTEL ? load_intel_hex(*in, buffer, buffer.size(), 0) == LOAD_DONE
                           : load_srecord(*in, buffer, buffer.size(), {}) == LOAD_DONE;
    if (!ok) std::abort();
  }
};

// Built on the first call, then shared by all benchmarks and destroyed at program exit.
Workspace& workspace() {
  static Workspace w;
  return w;
}

// args is taken by value because argv points into its strings, which must stay alive and writable
// until the spawn.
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
  int status = 0;
  // pid is valid only if the spawn succeeded, so that is tested first. Waiting for the exit puts
  // the child's whole run into the measured time.
  if (spawned != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "srec_cat failed\n");
    std::abort();
  }
}

void label(benchmark::State& state, Kind k) {
  static const char* names[] = {"Intel-Hex 512K", "S1 64K", "S2 512K", "S3 512K", "binary 512K"};
  state.SetLabel(names[k]);
  // Counts image bytes, not the longer text of the hex files, so rates compare across formats.
  state.SetBytesProcessed(state.iterations() * FORMATS[k].size);
}

void TALVEROS_Write(benchmark::State& state) {
  Kind k = static_cast<Kind>(state.range(0));
  for (auto _ : state) workspace().write(k);
  label(state, k);
}

void TALVEROS_Read(benchmark::State& state) {
  Kind k = static_cast<Kind>(state.range(0));
  for (auto _ : state) workspace().read(k);
  label(state, k);
}

void SrecCat_Write(benchmark::State& state) {
  Kind k = static_cast<Kind>(state.range(0));
  // For S2 this gives image_bench.s28 -binary -o sc_bench.s28 -motorola -address-length=3. The sc_
  // prefix keeps bench.s28 intact for the read benchmarks.
  std::vector<std::string> args = {Workspace::image(k), "-binary", "-o", std::string("sc_") + FORMATS[k].file};
  args.insert(args.end(), FORMATS[k].srec_cat_format.begin(), FORMATS[k].srec_cat_format.end());
  // Called before the loop so that the input files exist and their creation is not timed.
  workspace();
  for (auto _ : state) srec_cat(args);
  label(state, k);
}

void SrecCat_Read(benchmark::State& state) {
  Kind k = static_cast<Kind>(state.range(0));
  std::vector<std::string> args = {FORMATS[k].file, FORMATS[k].srec_cat_format[0], "-o", "sc_read.bin", "-binary"};
  workspace();
  for (auto _ : state) srec_cat(args);
  label(state, k);
}

// Real time is needed because the CPU time of this process would leave out the work done in the
// srec_cat child.
BENCHMARK(TALVEROS_Write)->DenseRange(INTEL, BINARY)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SrecCat_Write)->DenseRange(INTEL, BINARY)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TALVEROS_Read)->DenseRange(INTEL, BINARY)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SrecCat_Read)->DenseRange(INTEL, BINARY)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace talveros
