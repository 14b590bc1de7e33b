// KORVATIN's window framework: start-up, the main window, the dialog that
// forms its client area, and the framework's messages.
#include "korvatin.h"

#include <cstring>

#include "settings_rules.h"

// Set first in WINMAIN; the resource lookups in BLDCreateClientControls, BLDDrawBitmap and
// BLDDisplayMessage all load from this instance.
HINSTANCE hInst;
// Assigned on WM_CREATE, which arrives inside CreateWindow, so it is set before BLDCreateWindow
// even returns.
HWND MainhWnd;
// The current client dialog, or null when there is none; WM_SETFOCUS and BLDKeyTranslation test it
// before use, and the dialog's WM_DESTROY clears it.
HWND hClient;
DLGPROC lpClient;
// Static storage starts it zeroed, so the first font dialog opens without CF_INITTOLOGFONTSTRUCT;
// after a choice, later dialogs start from it.
LOGFONT lf;

// These hooks report success so start-up continues; BLDMenuCommand reports nothing handled.
BOOL BLDInitApplication(HINSTANCE, HINSTANCE, int*, LPSTR) { return TRUE; }
BOOL BLDInitMainMenu(HWND) { return TRUE; }
BOOL BLDExitApplication() { return TRUE; }
BOOL BLDMenuCommand(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The class name is the one BLDCreateWindow uses and the test driver looks up with FindWindow.
BOOL BLDRegisterClass(HINSTANCE instance) {
  WNDCLASS wc = {};
  wc.style = 0;
  wc.lpfnWndProc = BLDMAINWNDPROC;
  wc.hInstance = instance;
  wc.hIcon = LoadIcon(instance, "KORVATIN");
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // A system colour index plus one is the Win32 way of naming that colour as a class brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "KORVATIN";
  return RegisterClass(&wc) != 0;
}

HWND BLDCreateWindow(HINSTANCE instance) {
  return CreateWindow("KORVATIN", kMainTitle,
                      WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CAPTION, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance,
                      nullptr);
}

LRESULT BLDDEFWINDOWPROC(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProc(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK BLDMAINWNDPROC(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // Any code run here that needs MainhWnd, such as BLDCreateClientControls, which returns null
    // unless MainhWnd is a window, finds it already set.
    case WM_CREATE:
      MainhWnd = hwnd;
      BLD_MainWinControlsClFunc(hwnd);
      return 0;
    // Hands focus on to the client dialog so typing reaches its controls rather than the empty
    // frame.
    case WM_SETFOCUS:
      if (hClient) SetFocus(hClient);
      return 0;
    // The break, not a return, lets DefWindowProc see the command as well.
    case WM_COMMAND:
      BLDMenuCommand(hwnd, message, wparam, lparam);
      break;
    // PostQuitMessage(0) makes GetMessage in WINMAIN return 0, ending the loop with exit code 0.
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return BLDDEFWINDOWPROC(hwnd, message, wparam, lparam);
}

// IsDialogMessage handles Tab, Enter and Escape for the dialog; when it returns TRUE the message
// is already processed and must not be dispatched again.
BOOL BLDKeyTranslation(MSG* msg) { return hClient && IsDialogMessage(hClient, msg); }

// Only the right and bottom edges are pulled back, and only when the window fits: on a 1024-pixel
// screen, x 800 with width 400 becomes x 624.
BOOL BLDMoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  int screen_width = GetSystemMetrics(SM_CXSCREEN);
  int screen_height = GetSystemMetrics(SM_CYSCREEN);
  if (width <= screen_width && x + width > screen_width) x = screen_width - width;
  if (height <= screen_height && y + height > screen_height) y = screen_height - height;
  return MoveWindow(hwnd, x, y, width, height, repaint);
}

HWND BLDCreateClientControls(const char* template_name, DLGPROC procedure) {
  if (!IsWindow(MainhWnd)) return nullptr;
  if (IsZoomed(MainhWnd)) ShowWindow(MainhWnd, SW_RESTORE);
  // Once the old client is destroyed, every failure below returns null with no client in place.
  if (hClient) DestroyWindow(hClient);

  HRSRC found = FindResource(hInst, template_name, RT_DIALOG);
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(hInst, found);
  if (!loaded) return nullptr;
  auto* resource = static_cast<const BYTE*>(LockResource(loaded));
  if (!resource) return nullptr;
  // Win32 resources are read-only: the template is altered in a copy, used
  // as the client area (a child without frame at 0, 0), then put back.
  DWORD size = SizeofResource(hInst, found);
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) return nullptr;
  auto* dialog = static_cast<DLGTEMPLATE*>(GlobalLock(copy));
  std::memcpy(dialog, resource, size);
  DWORD saved_style = dialog->style;
  short saved_x = dialog->x, saved_y = dialog->y;
  dialog->style &= ~static_cast<DWORD>(WS_POPUP | WS_MINIMIZE | WS_MAXIMIZE | WS_BORDER |
                                       WS_DLGFRAME | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME);
  dialog->style |= WS_CHILD | WS_CLIPSIBLINGS;
  dialog->x = 0;
  dialog->y = 0;
  HWND created = CreateDialogIndirect(hInst, dialog, MainhWnd, procedure);
  dialog->style = saved_style;
  dialog->x = saved_x;
  dialog->y = saved_y;
  GlobalUnlock(copy);
  GlobalFree(copy);
  FreeResource(loaded);
  if (!created) return nullptr;

  // The frame size is the window size minus its client size; adding the dialog size gives the
  // window that fits it: window 300x200 with client 292x173 and dialog 400x250 becomes 408x277.
  RECT dialog_rect, client_rect, main_rect;
  GetWindowRect(created, &dialog_rect);
  GetClientRect(MainhWnd, &client_rect);
  GetWindowRect(MainhWnd, &main_rect);
  int dialog_width = dialog_rect.right - dialog_rect.left;
  int dialog_height = dialog_rect.bottom - dialog_rect.top;
  int width =
      (main_rect.right - main_rect.left) + dialog_width - (client_rect.right - client_rect.left);
  int height =
      (main_rect.bottom - main_rect.top) + dialog_height - (client_rect.bottom - client_rect.top);
  BLDMoveWindow(MainhWnd, main_rect.left, main_rect.top, width, height, TRUE);
  MoveWindow(created, 0, 0, dialog_width, dialog_height, TRUE);
  // Measured again because the new width can change how the menu bar wraps, which changes the
  // client height.
  GetClientRect(MainhWnd, &client_rect);
  if (client_rect.bottom < dialog_height) {  // a wrapped menu bar, say
    GetWindowRect(MainhWnd, &main_rect);
    BLDMoveWindow(MainhWnd, main_rect.left, main_rect.top, main_rect.right - main_rect.left,
                  main_rect.bottom - main_rect.top + dialog_height - client_rect.bottom, TRUE);
  }
  ShowWindow(created, SW_SHOW);
  hClient = created;
  lpClient = procedure;
  return created;
}

INT_PTR BLD_MainWinControlsDlgDefault(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      (void)FreeProcInstance(lpClient);
      lpClient = nullptr;
      hClient = nullptr;
      return FALSE;
    // Returning TRUE lets Windows give focus to the first control.
    case WM_INITDIALOG:
      return TRUE;
    // Only a full redraw of the IDC_BITMAP button is drawn, with the "ZEL" bitmap stretched to it;
    // anything else is left to Windows.
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item->CtlType == ODT_BUTTON && item->itemAction == ODA_DRAWENTIRE &&
          item->CtlID == IDC_BITMAP) {
        BLDDrawBitmap(item, "ZEL", TRUE);
        return TRUE;
      }
      return FALSE;
    }
    case WM_COMMAND:
      // A zero lparam marks a menu or accelerator command rather than one from a control; it still
      // falls through to the button switch.
      if (lparam == 0) BLDMenuCommand(dialog, message, wparam, lparam);
      switch (LOWORD(wparam)) {
        case IDOK:
          BLD_OKUDCFunc(dialog);
          return TRUE;
        case IDCANCEL:
          BLD_CancelUDCFunc(dialog);
          if (IsWindow(dialog)) DestroyWindow(dialog);
          return TRUE;
        case IDC_FONT:
          Font(dialog);
          return TRUE;
        case IDC_APPLY:
          BLD_ApplyUDCFunc(dialog);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK BLD_MAINWINCONTROLSCLPROC(HWND dialog, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
  return BLD_MainWinControlsDlgDefault(dialog, message, wparam, lparam);
}

// Returns FALSE without drawing when the device cannot do BitBlt or the bitmap cannot be loaded.
BOOL BLDDrawBitmap(const DRAWITEMSTRUCT* item, const char* bitmap_name, BOOL stretch) {
  if (!(GetDeviceCaps(item->hDC, RASTERCAPS) & RC_BITBLT)) return FALSE;
  HBITMAP bitmap = LoadBitmap(hInst, bitmap_name);
  if (!bitmap) {
    BLDDisplayMessage(GetActiveWindow(), IDS_CANNOT_LOAD_BITMAP, bitmap_name,
                      MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  HDC memory = CreateCompatibleDC(item->hDC);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const RECT& r = item->rcItem;
  if (stretch) {
    BITMAP info;
    GetObject(bitmap, sizeof info, &info);
    StretchBlt(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0,
               info.bmWidth, info.bmHeight, SRCCOPY);
  } else {
    BitBlt(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, SRCCOPY);
  }
  // The old object goes back into the memory DC before the DC and bitmap are deleted, since a
  // bitmap selected into a DC cannot be deleted.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  return TRUE;
}

int BLDDisplayMessage(HWND owner, UINT string_id, const char* name, UINT flags) {
  char text[200];
  if (LoadString(hInst, string_id, text, sizeof text) == 0) {
    MessageBox(owner, "Cannot load string.", kMainTitle, MB_SYSTEMMODAL | MB_ICONSTOP);
    return 0;
  }
  // The name is appended only when it fits in the 200 bytes: a 180-character text with an
  // 18-character name needs 200 and fits, a 19-character name is dropped.
  if (name &&
      zel::message_with_name_fits(lstrlen(text), lstrlen(name), static_cast<int>(sizeof text))) {
    lstrcat(text, " ");
    lstrcat(text, name);
  }
  return MessageBox(owner, text, kMainTitle, flags);
}

int WINMAIN(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  hInst = instance;
  if (!BLDInitApplication(instance, previous, &show, command_line)) return 0;
  // Win32 always passes a null previous instance, so the class is registered on every start.
  if (!previous && !BLDRegisterClass(instance)) return 0;
  HWND main_window = BLDCreateWindow(instance);
  if (!main_window) return 0;
  if (!BLDInitMainMenu(main_window)) return 0;
  ShowWindow(main_window, show);
  UpdateWindow(main_window);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    if (BLDKeyTranslation(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  BLDExitApplication();
  // The exit code is the one given to PostQuitMessage.
  return static_cast<int>(msg.wParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  return WINMAIN(instance, previous, command_line, show);
}
