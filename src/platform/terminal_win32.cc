#include "platform/terminal_win32.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <string>

#include "platform/text_win32.h"
#include "platform/wake_handle_win32.h"

namespace talveros {
namespace {

static_assert(vk::BACK == VK_BACK && vk::TAB == VK_TAB && vk::RETURN == VK_RETURN && vk::ESCAPE == VK_ESCAPE);
static_assert(vk::PRIOR == VK_PRIOR && vk::NEXT == VK_NEXT && vk::END == VK_END && vk::HOME == VK_HOME);
static_assert(vk::LEFT == VK_LEFT && vk::UP == VK_UP && vk::RIGHT == VK_RIGHT && vk::DOWN == VK_DOWN);
static_assert(vk::INSERT == VK_INSERT && vk::DELETE_KEY == VK_DELETE && vk::F1 == VK_F1 && vk::F10 == VK_F10);

// What restore_terminal() puts back; set once by the constructor, read by any thread after.
struct SavedConsole {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  UINT input_code_page = 0;
  UINT output_code_page = 0;
  CONSOLE_CURSOR_INFO cursor{};
  bool cursor_saved = false;
};
SavedConsole g_saved;
std::atomic<bool> g_active{false};

void write_wide(HANDLE out, std::string_view utf8) {
  std::wstring text = wide_from_utf8(utf8);
  const wchar_t* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    DWORD done = 0;
    DWORD chunk = static_cast<DWORD>(left > 16384 ? 16384 : left);
    if (!WriteConsoleW(out, p, chunk, &done, nullptr) || done == 0) return;
    p += done;
    left -= done;
  }
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
  restore_terminal();
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

bool has_program_terminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) && GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

Win32Terminal::Win32Terminal() {
  g_saved.input = input_;
  g_saved.output = output_;
  GetConsoleMode(input_, &g_saved.input_mode);
  GetConsoleMode(output_, &g_saved.output_mode);
  g_saved.input_code_page = GetConsoleCP();
  g_saved.output_code_page = GetConsoleOutputCP();
  g_saved.cursor_saved = GetConsoleCursorInfo(output_, &g_saved.cursor) != FALSE;
  g_active = true;
  SetUnhandledExceptionFilter(on_crash);

  // Key events, size changes, Ctrl-C as a signal to the handler (exit_signals_win32); no line
  // editing, no echo, no quick-edit selection that would stop the program on a mouse click.
  SetConsoleMode(input_, ENABLE_WINDOW_INPUT | ENABLE_PROCESSED_INPUT | ENABLE_EXTENDED_FLAGS);
  // The output goes through the cell functions (console_cells_win32), which ignore the output
  // mode: the console's own reading of escape sequences is not used, so it cannot get them wrong.
  CONSOLE_SCREEN_BUFFER_INFO info;
  usable_ = GetConsoleScreenBufferInfo(output_, &info) != FALSE;
  SetConsoleCP(PROGRAM_CODE_PAGE);
  SetConsoleOutputCP(PROGRAM_CODE_PAGE);
  screen_.use_alternate_screen(true);
  screen_.clear_screen();
  last_size_ = size();
}

Win32Terminal::~Win32Terminal() { restore_terminal(); }

void restore_terminal() {
  if (!g_active.exchange(false)) return;
  // The program drew on a screen buffer of its own; the one it was started in comes back as it
  // was, with its cursor.
  SetConsoleActiveScreenBuffer(g_saved.output);
  if (g_saved.cursor_saved) SetConsoleCursorInfo(g_saved.output, &g_saved.cursor);
  SetConsoleMode(g_saved.input, g_saved.input_mode);
  SetConsoleMode(g_saved.output, g_saved.output_mode);
  if (g_saved.input_code_page) SetConsoleCP(g_saved.input_code_page);
  if (g_saved.output_code_page) SetConsoleOutputCP(g_saved.output_code_page);
}

void write_console(const char* text, size_t len) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode;
  if (GetConsoleMode(out, &mode)) {
    write_wide(out, std::string_view(text, len));
  } else {
    DWORD done;
    WriteFile(out, text, static_cast<DWORD>(len), &done, nullptr);
  }
}

void Win32Terminal::write(std::string_view bytes) { write_wide(screen_.active(), bytes); }

void Win32Terminal::take_events() {
  DWORD waiting = 0;
  while (GetNumberOfConsoleInputEvents(input_, &waiting) && waiting > 0) {
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (!ReadConsoleInputW(input_, records, waiting < 64 ? waiting : 64, &got) || got == 0) return;
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& r = records[i];
      if (r.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
        keys_.add({k.bKeyDown != FALSE, k.wVirtualKeyCode, static_cast<char16_t>(k.uChar.UnicodeChar),
                   k.wRepeatCount});
      } else if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        resized_ = true;
      }
    }
  }
  note_size();
}

// The window can change without a buffer event (a maximised window with a large buffer), so the
// size is compared too.
void Win32Terminal::note_size() {
  TerminalSize now = size();
  if (now.rows != last_size_.rows || now.cols != last_size_.cols) resized_ = true;
  last_size_ = now;
}

bool Win32Terminal::read_input(TerminalInput& input, int timeout_ms) {
  input.bytes.clear();
  input.keys.clear();
  ULONGLONG deadline = timeout_ms < 0 ? 0 : GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  for (;;) {
    if (keys_.hand_over(input.keys)) return true;
    if (resized_) return false;  // the caller looks at take_resize()
    DWORD wait = INFINITE;
    if (timeout_ms >= 0) {
      ULONGLONG now = GetTickCount64();
      if (now >= deadline) return false;
      wait = static_cast<DWORD>(deadline - now);
    }
    DWORD r = WaitForSingleObject(input_, wait);
    if (r == WAIT_TIMEOUT) return false;
    if (r != WAIT_OBJECT_0) {
      // The console is gone: nobody is left to answer, end as when the window is closed.
      std::raise(SIGTERM);
      return false;
    }
    take_events();
  }
}

std::optional<NativeWaitHandle> Win32Terminal::InputWake::native_wait_handle() const {
  return native_from_handle(terminal_.input_);
}

bool Win32Terminal::input_pending() {
  take_events();
  return !keys_.empty();
}

void Win32Terminal::discard_input() {
  take_events();  // size changes among the events still count
  keys_.clear();
}

TerminalSize Win32Terminal::size() const {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screen_.active(), &info)) return {};
  int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  int cols = info.srWindow.Right - info.srWindow.Left + 1;
  if (rows <= 0 || cols <= 0) return {};
  return {rows, cols};
}

bool Win32Terminal::take_resize() {
  bool changed = resized_;
  resized_ = false;
  return changed;
}

}  // namespace talveros
