// KORVATIN: the settings dialog of the graphics import filter, as a Win32
// program. The names are those of its window framework.
#pragma once

#include <windows.h>

// MakeProcInstance and FreeProcInstance, the Win16 forms, are no-ops on
// Win32 (windows.h keeps them as such): a procedure instance is the
// procedure itself.

enum : int {
  IDC_FONT = 102,
  IDC_FONTSIZE = 106,
  IDC_WIDTH = 107,
  IDC_FONTSIZE_LABEL = 108,
  IDC_WIDTH_LABEL = 109,
  IDC_FONTNAME = 110,
  IDC_BITMAP = 111,
  IDC_APPLY = 112,
  IDS_CANNOT_RUN = 4000,
  IDS_CANNOT_CREATE_DIALOG = 4001,
  IDS_CANNOT_LOAD_MENU = 4002,
  IDS_CANNOT_LOAD_ICON = 4003,
  IDS_CANNOT_LOAD_BITMAP = 4004,
};

extern HINSTANCE hInst;
extern HWND MainhWnd;
extern HWND hClient;
extern DLGPROC lpClient;
extern LOGFONT lf;

constexpr const char* kMainTitle = "ZEL Graphics Filter Configuration";

// korvatin.cpp: the framework.
int WINMAIN(HINSTANCE, HINSTANCE, LPSTR, int);
BOOL BLDInitApplication(HINSTANCE, HINSTANCE, int*, LPSTR);
BOOL BLDInitMainMenu(HWND);
BOOL BLDExitApplication();
BOOL BLDMenuCommand(HWND, UINT, WPARAM, LPARAM);
BOOL BLDRegisterClass(HINSTANCE);
HWND BLDCreateWindow(HINSTANCE);
LRESULT CALLBACK BLDMAINWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT BLDDEFWINDOWPROC(HWND, UINT, WPARAM, LPARAM);
BOOL BLDKeyTranslation(MSG*);
HWND BLDCreateClientControls(const char* template_name, DLGPROC procedure);
BOOL BLDMoveWindow(HWND, int x, int y, int width, int height, BOOL repaint);
INT_PTR CALLBACK BLD_MAINWINCONTROLSCLPROC(HWND, UINT, WPARAM, LPARAM);
INT_PTR BLD_MainWinControlsDlgDefault(HWND, UINT, WPARAM, LPARAM);
BOOL BLDDrawBitmap(const DRAWITEMSTRUCT*, const char* bitmap_name, BOOL stretch);
int BLDDisplayMessage(HWND, UINT string_id, const char* name, UINT flags);

// usercode.cpp: what the dialog does.
BOOL BLD_MainWinControlsClFunc(HWND);
BOOL BLD_OKUDCFunc(HWND);
BOOL BLD_ApplyUDCFunc(HWND);
BOOL BLD_CancelUDCFunc(HWND);

// font.cpp and getfont.cpp: the font dialog.
BOOL Font(HWND);
int GetFont(LOGFONT*, HWND);
