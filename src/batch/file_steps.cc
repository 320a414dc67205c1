// load, save and pcsum: the file readers and writers of the file menus on the PC buffer, with
// the menus' texts, and what was loaded or written in numbers.
#include <cstdio>
#include <string>

#include "batch/batch_session.h"
#include "formats/binary_file.h"
#include "formats/intel_hex_reader.h"
#include "formats/intel_hex_writer.h"
#include "formats/load_state.h"
#include "formats/srecord_reader.h"
#include "formats/srecord_writer.h"
#include "model/app_state.h"
#include "platform/file_services.h"
#include "platform/stop_request.h"

namespace talveros {
namespace {

// The format of a file to load, from its first characters: a record mark after blank lines
// makes it Intel-Hex (':') or S-records ('S' and a digit), anything else is binary.
FileFormat sniff_format(ByteSource& in) {
  for (int i = 0; i < 256; ++i) {
    int c = in.get();
    if (c == END_OF_STREAM) return FileFormat::BIN;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == ':') return FileFormat::IHEX;
    if (c == 'S') {
      int d = in.get();
      return d >= '0' && d <= '9' ? FileFormat::SREC : FileFormat::BIN;
    }
    return FileFormat::BIN;
  }
  return FileFormat::BIN;
}

const char* format_name(FileFormat f) {
  switch (f) {
    case FileFormat::IHEX: return "Intel-Hex";
    case FileFormat::SREC: return "S-Record";
    case FileFormat::S1: return "S1";
    case FileFormat::S2: return "S2";
    case FileFormat::S3: return "S3";
    case FileFormat::BIN: return "binaer";
    default: return "?";
  }
}

Progress progress_of(BatchSession& s, const char* step, const char* label) {
  return [&s, step, label](uint32_t address) { s.report.progress(step, std::string(label) + hex5(address)); };
}

// Counts the bytes left in the input (those that did not fit).
int64_t bytes_left(ByteSource& in) {
  int64_t n = 0;
  while (in.get() != END_OF_STREAM) ++n;
  return n;
}

StepResult load(BatchSession& s, const BatchStep& step) {
  ParamBlock& p = s.p;
  FileFormat format = step.format;
  if (format == FileFormat::S1 || format == FileFormat::S2 || format == FileFormat::S3) format = FileFormat::SREC;
  if (format == FileFormat::AUTO) {
    auto peek = file_services().open_input(step.argument);
    if (!peek) return {BATCH_FILE_FAILED, step.argument + ": Datei nicht gefunden."};
    format = sniff_format(*peek);
  }
  auto in = file_services().open_input(step.argument);
  if (!in) return {BATCH_FILE_FAILED, step.argument + ": Datei nicht gefunden."};

  StoreTally tally;
  pc_buffer.tally_stores(&tally);
  std::string message;
  bool ok = false;
  int64_t beyond = 0;
  if (format == FileFormat::IHEX) {
    int32_t offset = step.offset ? static_cast<int32_t>(*step.offset) : static_cast<int32_t>(p.intel_offset);
    load_intel_hex(*in, pc_buffer, p.buffer_size, offset, progress_of(s, "load", "Ladeadresse: "));
    message = std::string(load_message(load_state));
    ok = load_state == LOAD_DONE;
  } else if (format == FileFormat::SREC) {
    SrecordOffsets offsets{static_cast<uint32_t>(p.s1_offset), static_cast<uint32_t>(p.s2_offset),
                           static_cast<uint32_t>(p.s3_offset)};
    if (step.offset) offsets = {*step.offset, *step.offset, *step.offset};
    load_srecord(*in, pc_buffer, p.buffer_size, offsets, progress_of(s, "load", "Ladeadresse: "));
    message = std::string(load_message(load_state));
    ok = load_state == LOAD_DONE;
  } else {
    // Binary: from the offset (else the working range's start) to the end of the working range
    // given with --range, else to the end of the buffer.
    int32_t first = step.offset ? static_cast<int32_t>(*step.offset) : static_cast<int32_t>(p.buf_start);
    int32_t last = s.plan.range ? static_cast<int32_t>(p.buf_end) : p.buffer_size - 1;
    if (first > last) {
      pc_buffer.tally_stores(nullptr);
      return {BATCH_FILE_FAILED, step.argument + ": Ladeadresse groesser als Puffer, Einlesen abgebrochen."};
    }
    switch (load_binary(*in, pc_buffer, first, last)) {
      case BinaryLoad::DONE: message = "Einlesen beendet."; ok = true; break;
      case BinaryLoad::BUFFER_FULL:
        message = "Puffer voll, Einlesen beendet.";
        beyond = 1 + bytes_left(*in);  // load_binary took one byte beyond to find out
        break;
      case BinaryLoad::FILE_ERROR: message = "Dateifehler, Einlesen abgebrochen."; break;
    }
  }
  pc_buffer.tally_stores(nullptr);
  s.report.finish_progress();

  std::string numbers = " (" + std::string(format_name(format));
  if (tally.stores > 0) numbers += ", " + hex5(tally.lowest) + " - " + hex5(tally.highest);
  numbers += ", " + std::to_string(tally.stores) + " Bytes gespeichert";
  if (beyond > 0) numbers += ", " + std::to_string(beyond) + " Bytes jenseits des Puffers";
  numbers += ")";
  if (!ok) return {BATCH_FILE_FAILED, step.argument + ": " + message + numbers};
  // Without --range the loaded data is what the following steps work on.
  if (!s.plan.range && tally.stores > 0) {
    p.buf_start = tally.lowest;
    p.buf_end = tally.highest;
  }
  return {BATCH_OK, message + numbers};
}

// The smallest S-record kind whose address field holds the file addresses of the working range,
// each kind from its own offset (or --offset).
FileFormat srecord_kind_for(const ParamBlock& p, const BatchStep& step, int32_t length) {
  auto start = [&](int32_t offset) { return step.offset ? *step.offset : static_cast<uint32_t>(offset); };
  if (static_cast<uint64_t>(start(p.s1_offset)) + length - 1 <= 0xFFFF) return FileFormat::S1;
  if (static_cast<uint64_t>(start(p.s2_offset) & 0xFFFFFF) + length - 1 <= 0xFFFFFF) return FileFormat::S2;
  return FileFormat::S3;
}

StepResult save(BatchSession& s, const BatchStep& step) {
  ParamBlock& p = s.p;
  FileFormat format = save_format(step);
  int32_t first = p.buf_start, last = p.buf_end;
  if (format == FileFormat::SREC) format = srecord_kind_for(p, step, last - first + 1);
  uint32_t address = 0;
  switch (format) {
    case FileFormat::IHEX: address = step.offset ? *step.offset : static_cast<uint32_t>(p.intel_offset); break;
    case FileFormat::S1: address = step.offset ? *step.offset : static_cast<uint32_t>(p.s1_offset); break;
    case FileFormat::S2: address = (step.offset ? *step.offset : static_cast<uint32_t>(p.s2_offset)) & 0xFFFFFF; break;
    case FileFormat::S3: address = step.offset ? *step.offset : static_cast<uint32_t>(p.s3_offset); break;
    default: break;
  }
  if (format == FileFormat::S1 && address > 0xFFFF)
    return {BATCH_FILE_FAILED, step.argument + ": Ungueltige Speicheradresse (max. 0FFFF hex im S1-Format zulaessig) !"};

  auto out = file_services().create_output(step.argument, &stop_key_watch());
  if (!out) return {BATCH_FILE_FAILED, step.argument + ": Fehler beim Einrichten der Datei."};
  Progress progress = progress_of(s, "save", "Pufferadresse: ");
  bool written = false;
  const char* done = "Hex-Datei geschrieben.";
  switch (format) {
    case FileFormat::IHEX:
      written = write_intel_hex_records(*out, pc_buffer, first, last, static_cast<int32_t>(address), progress);
      break;
    case FileFormat::S1: written = write_srecord_records(*out, pc_buffer, first, last, 1, address, progress); break;
    case FileFormat::S2: written = write_srecord_records(*out, pc_buffer, first, last, 2, address, progress); break;
    case FileFormat::S3: written = write_srecord_records(*out, pc_buffer, first, last, 3, address, progress); break;
    default:
      written = write_binary_bytes(*out, pc_buffer, first, last);
      done = "Datei geschrieben.";
      break;
  }
  s.report.finish_progress();
  // A file gets its new content only once it is complete; a failed write leaves the old one.
  bool ok = written && out->finish();
  if (!ok) {
    out->discard();
    return {BATCH_FILE_FAILED, step.argument + ": Fehler beim Schreiben."};
  }
  return {BATCH_OK, std::string(done) + " (" + format_name(format) + ", " + hex5(first) + " - " + hex5(last) + ")"};
}

// The CRC-32 of zip and Ethernet (reflected polynomial EDB88320H).
uint32_t crc32_of(const uint8_t* bytes, size_t n) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

StepResult pcsum(BatchSession& s) {
  int32_t first = s.p.buf_start, last = s.p.buf_end;
  if (first < 0 || first > last || last >= pc_buffer.size()) return {BATCH_USAGE, "Arbeitsbereich ausserhalb des PC-Puffers !"};
  const uint8_t* bytes = pc_buffer.data() + first;
  size_t n = static_cast<size_t>(last - first) + 1;
  uint32_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += bytes[i];
  char text[96];
  std::snprintf(text, sizeof text, "Additive Summe = %04X, CRC-32 = %08X (%s - %s)", static_cast<unsigned>(sum & 0xFFFF),
                static_cast<unsigned>(crc32_of(bytes, n)), hex5(first).c_str(), hex5(last).c_str());
  return {BATCH_OK, text};
}

}  // namespace

StepResult run_file_step(BatchSession& s, const BatchStep& step) {
  switch (step.kind) {
    case StepKind::LOAD: return load(s, step);
    case StepKind::SAVE: return save(s, step);
    default: return pcsum(s);
  }
}

}  // namespace talveros
