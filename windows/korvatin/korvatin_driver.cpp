// Drives korvatin.exe as a user would, for the tests under Wine: starts it,
// finds its window and dialog, types into the fields, presses the buttons,
// reads and dismisses every message box, and reports what it saw, one line
// each, on standard output:
//   FIELDS <FontSize>|<FontName>|<milliWidth>   after "read"
//   BOX <title>|<text>                          for each message box
//   WINDOW open|closed                          after each press
//   INI <FontSize>|<FontName>|<milliWidth>      after "ini" and at the end
//                                               ("-" when missing)
//
//   korvatin_driver KORVATIN.EXE read | ini | set106=TEXT | set107=TEXT |
//                   set110=TEXT | press=1|2|112 | shot=FILE.bmp ...
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

DWORD korvatin_process = 0;
HANDLE korvatin_handle = nullptr;

struct found_window {
  HWND hwnd;
};

BOOL CALLBACK find_box(HWND hwnd, LPARAM lparam) {
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  char cls[64] = {};
  GetClassNameA(hwnd, cls, sizeof cls);
  if (process == korvatin_process && std::strcmp(cls, "#32770") == 0 && IsWindowVisible(hwnd)) {
    reinterpret_cast<found_window*>(lparam)->hwnd = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND message_box() {
  found_window f{nullptr};
  EnumWindows(find_box, reinterpret_cast<LPARAM>(&f));
  return f.hwnd;
}

HWND main_window = nullptr;

// The text of a window of the other process (WM_GETTEXT, which edit
// controls answer; GetWindowText would give only captions).
std::string text_of(HWND hwnd) {
  char buf[512] = {};
  DWORD_PTR result = 0;
  SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf), SMTO_NORMAL,
                      5000, &result);
  return buf;
}

// Returns once KORVATIN has handled everything sent before: its main loop,
// or the loop of a message box it shows, answers the empty message.
void sync() {
  DWORD_PTR result = 0;
  if (IsWindow(main_window)) {
    SendMessageTimeoutA(main_window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
  }
}

// Reads and dismisses the message boxes KORVATIN shows, one after another.
void collect_boxes() {
  for (;;) {
    sync();
    // A box that is coming is shown before its loop waits for input, so once
    // KORVATIN is idle any box is there, however loaded the machine is.
    WaitForInputIdle(korvatin_handle, 10000);
    HWND box = message_box();
    for (int i = 0; i < 5 && !box; ++i) {  // a box may still be on its way
      Sleep(100);
      sync();
      box = message_box();
    }
    if (!box) return;
    std::printf("BOX %s|%s\n", text_of(box).c_str(), text_of(GetDlgItem(box, 0xFFFF)).c_str());
    std::fflush(stdout);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    for (int i = 0; i < 250 && IsWindow(box); ++i) Sleep(20);
  }
}

// Writes a picture of the window to a .bmp file.
void screenshot(HWND hwnd, const char* file) {
  RECT r;
  GetWindowRect(hwnd, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  DWORD stride = ((w * 3 + 3) / 4) * 4;
  BITMAPFILEHEADER fh = {};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
  fh.bfSize = fh.bfOffBits + stride * h;
  if (FILE* f = std::fopen(file, "wb")) {
    std::fwrite(&fh, sizeof fh, 1, f);
    std::fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f);
    std::fwrite(bits, stride * h, 1, f);
    std::fclose(f);
  }
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

std::string ini(const char* key) {
  char buf[256];
  GetPrivateProfileStringA("Graphics Filter", key, "-", buf, sizeof buf, "ZEL.INI");
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: korvatin_driver KORVATIN.EXE commands...\n");
    return 2;
  }
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::string command = std::string("\"") + argv[1] + "\"";
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    std::printf("ERROR cannot start %s\n", argv[1]);
    return 1;
  }
  korvatin_process = pi.dwProcessId;
  korvatin_handle = pi.hProcess;
  WaitForInputIdle(pi.hProcess, 10000);
  for (int i = 0; i < 300 && !main_window; ++i) {
    main_window = FindWindowA("KORVATIN", "ZEL Graphics Filter Configuration");
    if (!main_window) Sleep(50);
  }
  HWND dialog = main_window ? FindWindowExA(main_window, nullptr, "#32770", nullptr) : nullptr;
  if (!dialog) {
    std::printf("ERROR no dialog\n");
    collect_boxes();
    TerminateProcess(pi.hProcess, 1);
    return 1;
  }
  collect_boxes();  // e.g. a missing bitmap
  for (int i = 2; i < argc; ++i) {
    std::string c = argv[i];
    if (c == "read") {
      std::printf("FIELDS %s|%s|%s\n", text_of(GetDlgItem(dialog, 106)).c_str(),
                  text_of(GetDlgItem(dialog, 110)).c_str(),
                  text_of(GetDlgItem(dialog, 107)).c_str());
    } else if (c.rfind("set", 0) == 0 && c.size() >= 7 && c[6] == '=') {
      int id = std::atoi(c.substr(3, 3).c_str());
      SendMessageA(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.c_str() + 7));
    } else if (c == "ini") {
      std::printf("INI %s|%s|%s\n", ini("FontSize").c_str(), ini("FontName").c_str(),
                  ini("milliWidth").c_str());
    } else if (c.rfind("shot=", 0) == 0) {
      sync();
      Sleep(500);
      screenshot(main_window, c.c_str() + 5);
    } else if (c.rfind("press=", 0) == 0) {
      int id = std::atoi(c.c_str() + 6);
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
      collect_boxes();
      bool open = IsWindow(main_window);
      std::printf("WINDOW %s\n", open ? "open" : "closed");
      if (!open) break;
    }
    std::fflush(stdout);
  }
  if (IsWindow(main_window)) PostMessageA(main_window, WM_CLOSE, 0, 0);
  WaitForSingleObject(pi.hProcess, 10000);
  std::printf("INI %s|%s|%s\n", ini("FontSize").c_str(), ini("FontName").c_str(),
              ini("milliWidth").c_str());
  std::fflush(stdout);
  return 0;
}
