// Keys typed while a file is read or written are type-ahead: they do not act on the menu after it.
#include <gtest/gtest.h>

#include <functional>

#include "platform/file_services.h"
#include "screen/menu_ids.h"
#include "testing/file_menu_test_support.h"

namespace talveros {
namespace {

// A file whose first read lets the user press a key.
class SourceTypedInto final : public ByteSource {
 public:
  SourceTypedInto(std::string text, std::function<void()> typing) : text_(std::move(text)), typing_(std::move(typing)) {}

 private:
  int refill_and_get() override {
    if (typing_) {
      typing_();
      typing_ = nullptr;
      pos_ = reinterpret_cast<const uint8_t*>(text_.data());
      end_ = pos_ + text_.size();
      return *pos_++;
    }
    at_end_ = true;
    return END_OF_STREAM;
  }
  std::string text_;
  std::function<void()> typing_;
};

class FilesTypedInto final : public FileServices {
 public:
  explicit FilesTypedInto(std::function<void()> typing) : typing_(std::move(typing)) {}
  std::unique_ptr<ByteSource> open_input(std::string_view) override {
    return std::make_unique<SourceTypedInto>(":00000001FF\r\n", typing_);
  }
  std::unique_ptr<ByteSink> create_output(std::string_view, KeyWatch*) override { return nullptr; }
  std::vector<DirectoryEntry> find_entries(std::string_view) override { return {}; }

 private:
  std::function<void()> typing_;
};

using FileTypeAhead = testing::FileMenuTest;

TEST_F(FileTypeAhead, KeysTypedDuringAReadAreThrownAway) {
  FilesTypedInto files([this] { term().type_ahead("5"); });  // would open the offset field
  set_file_services(&files);
  set_field_text(p.input_file, "IN.HEX");
  term().type("1");
  term().check([this] { EXPECT_EQ(message(), "Einlesen beendet."); });
  term().type("x");  // typed afterwards: acted on (a key without a function beeps)
  enter_menu(MENU_INTEL);
  set_file_services(nullptr);
  EXPECT_EQ(screen().bells(), 1);
  EXPECT_EQ(current_menu, MENU_INTEL);
}

// A key pressed the moment the result appears was pressed by someone who saw it: acted on (it beeps;
// the 5 typed during the read would have opened the offset field instead), while the menu paints
// its values again.
TEST_F(FileTypeAhead, AKeyPressedAsTheResultAppearsIsActedOn) {
  FilesTypedInto files([this] { term().type_ahead("5"); });
  set_file_services(&files);
  set_field_text(p.input_file, "IN.HEX");
  term().type("1");
  term().press_when_shown("Einlesen beendet.", "x");
  enter_menu(MENU_INTEL);
  set_file_services(nullptr);
  EXPECT_EQ(screen().bells(), 1);
  EXPECT_EQ(current_menu, MENU_INTEL);
}

}  // namespace
}  // namespace talveros
