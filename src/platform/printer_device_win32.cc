// The printer names on Windows. PRN, LPT1 to LPT3, COM1 and COM2 are the system's devices of those
// names where it has them; PRN and LPT1 without a device go to the default printer through the
// spooler as raw text, so the printer gets the bytes as a DOS printer port did. The places of
// PrinterPlaces are POSIX paths and play no part here.
#include <windows.h>
#include <winspool.h>

#include <string>

#include "platform/device_write_win32.h"
#include "platform/printer_device.h"
#include "platform/text_win32.h"

namespace talveros {
namespace {

constexpr size_t BUFFER_BYTES = 4096;

class BufferedPrinter : public PrinterStream {
 public:
  void write(std::string_view bytes) override {
    if (error_ || closed_) return;
    buffer_.append(bytes);
    if (buffer_.size() >= BUFFER_BYTES) flush();
  }
  void flush() override {
    if (closed_) return;
    if (!error_ && !buffer_.empty() && !hand_over(buffer_.data(), buffer_.size())) error_ = true;
    buffer_.clear();
  }
  bool error() const override { return error_; }

 protected:
  // Gives all of the bytes to the device; false when it does not take them.
  virtual bool hand_over(const char* data, size_t size) = 0;
  std::string buffer_;
  bool error_ = false;
  bool closed_ = false;
};

class DevicePrinter final : public BufferedPrinter {
 public:
  DevicePrinter(HANDLE h, KeyWatch* keys) : handle_(h), keys_(keys) { buffer_.reserve(BUFFER_BYTES); }
  ~DevicePrinter() override { DevicePrinter::close(); }
  void close() override {
    if (closed_) return;
    flush();
    if (!CloseHandle(handle_)) error_ = true;
    closed_ = true;
  }

 private:
  // A printer that takes nothing (off line, out of paper) holds the printout until ESC.
  bool hand_over(const char* data, size_t size) override {
    return write_watching_keys(handle_, data, size, keys_) == DeviceWrite::WRITTEN;
  }
  HANDLE handle_;
  KeyWatch* keys_;
};

class SpooledPrinter final : public BufferedPrinter {
 public:
  explicit SpooledPrinter(HANDLE printer) : printer_(printer) { buffer_.reserve(BUFFER_BYTES); }
  ~SpooledPrinter() override { SpooledPrinter::close(); }
  void close() override {
    if (closed_) return;
    flush();
    if (!EndPagePrinter(printer_) || !EndDocPrinter(printer_)) error_ = true;
    ClosePrinter(printer_);
    closed_ = true;
  }

 private:
  bool hand_over(const char* data, size_t size) override {
    while (size > 0) {
      DWORD done = 0;
      if (!WritePrinter(printer_, const_cast<char*>(data), static_cast<DWORD>(size), &done) || done == 0) return false;
      data += done;
      size -= done;
    }
    return true;
  }
  HANDLE printer_;
};

// The default printer with a raw document begun, or null with the reason.
std::unique_ptr<PrinterStream> open_spooler(std::string& why) {
  DWORD size = 0;
  GetDefaultPrinterW(nullptr, &size);
  std::wstring name(size, L'\0');
  if (size == 0 || !GetDefaultPrinterW(name.data(), &size)) {
    why = "kein Standarddrucker eingerichtet";
    return nullptr;
  }
  HANDLE printer = nullptr;
  why = "Standarddrucker nicht erreichbar";
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return nullptr;
  wchar_t document[] = L"TALVEROS";
  wchar_t raw[] = L"RAW";
  DOC_INFO_1W info{document, nullptr, raw};
  if (StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info)) == 0) {
    ClosePrinter(printer);
    return nullptr;
  }
  if (!StartPagePrinter(printer)) {
    EndDocPrinter(printer);
    ClosePrinter(printer);
    return nullptr;
  }
  why.clear();
  return std::make_unique<SpooledPrinter>(printer);
}

// The device, or null; *missing tells whether the system has no such device at all, why what
// else kept it from opening.
std::unique_ptr<PrinterStream> open_device(const std::string& device, KeyWatch* keys, bool* missing, std::string& why) {
  std::wstring path = L"\\\\.\\" + wide_from_cp437(device);
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    *missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    if (*missing)
      why = "Drucker " + device + " nicht eingerichtet";
    else if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)
      why = device + " wird von einem anderen Programm benutzt";
    else
      why = device + ": " + system_error_text(error);
    return nullptr;
  }
  *missing = false;
  return std::make_unique<DevicePrinter>(h, keys);
}

std::unique_ptr<PrinterStream> open_named(std::string_view name, KeyWatch* keys, std::string& why) {
  std::string device = printer_device_name(name);
  if (device.empty()) return nullptr;
  bool missing = false;
  if (device == "PRN" || device == "LPT1") {
    // PRN is the first printer port, as in DOS.
    if (auto port = open_device("LPT1", keys, &missing, why)) return port;
    return missing ? open_spooler(why) : nullptr;
  }
  return open_device(device, keys, &missing, why);
}

}  // namespace

std::unique_ptr<PrinterStream> open_printer_device(std::string_view name, const PrinterPlaces&, KeyWatch* keys,
                                                   std::string* why) {
  std::string reason;
  auto printer = open_named(name, keys, reason);
  if (!printer && why) *why = reason;
  return printer;
}

}  // namespace talveros
