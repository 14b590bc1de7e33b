// What KORVATIN's dialog does: fill itself from ZEL.INI, and write the three
// settings back on OK and Apply after the checks of settings_rules.
#include <cstdio>

#include "korvatin.h"
#include "settings_rules.h"

namespace {

char ok_buffer[128];
char apply_buffer[128];

void complain(HWND dialog, const char* message) {
  MessageBox(dialog, message, zel::kErrorTitle, MB_OK);
}

BOOL write_setting(const char* key, const char* value) {
  return WritePrivateProfileString(zel::kSection, key, value, zel::kProfile);
}

// The three checks and writes of OK and Apply, each made whether or not an
// earlier one failed; true when all three values were written.
BOOL write_settings(HWND dialog, char (&buffer)[128]) {
  BOOL all_written = TRUE;

  BOOL is_number = FALSE;
  int size = static_cast<int>(GetDlgItemInt(dialog, IDC_FONTSIZE, &is_number, TRUE));
  if (const char* problem = zel::font_size_problem(is_number, size)) {
    complain(dialog, problem);
    all_written = FALSE;
  } else {
    wsprintf(buffer, "%d", size);
    if (!write_setting(zel::kFontSizeKey, buffer)) {
      complain(dialog, zel::kFontSizeNotSet);
      all_written = FALSE;
    }
  }

  GetDlgItemText(dialog, IDC_FONTNAME, buffer, 128);
  if (const char* problem = zel::font_name_problem(buffer)) {
    complain(dialog, problem);
    all_written = FALSE;
  } else if (!write_setting(zel::kFontNameKey, buffer)) {
    complain(dialog, zel::kFontNameNotSet);
    all_written = FALSE;
  }

  int width = static_cast<int>(GetDlgItemInt(dialog, IDC_WIDTH, &is_number, TRUE));
  if (const char* problem = zel::width_problem(is_number, width)) {
    complain(dialog, problem);
    all_written = FALSE;
  } else {
    wsprintf(buffer, "%d", width);
    if (!write_setting(zel::kWidthKey, buffer)) {
      complain(dialog, zel::kWidthNotSet);
      all_written = FALSE;
    }
  }
  return all_written;
}

}  // namespace

BOOL BLD_MainWinControlsClFunc(HWND main_window) {
  DLGPROC procedure = MakeProcInstance(BLD_MAINWINCONTROLSCLPROC, hInst);
  HWND dialog = BLDCreateClientControls("ZELIMPOR", procedure);
  if (!dialog) {
    (void)FreeProcInstance(procedure);
    BLDDisplayMessage(main_window, IDS_CANNOT_CREATE_DIALOG, "ZELIMPOR", MB_OK | MB_ICONSTOP);
  }
  // No range check here: whatever the profile holds is shown.
  int size = static_cast<int>(
      GetPrivateProfileInt(zel::kSection, zel::kFontSizeKey, zel::kDefaultFontSize, zel::kProfile));
  SetDlgItemInt(dialog, IDC_FONTSIZE, static_cast<UINT>(size), TRUE);
  lf.lfHeight = zel::font_height(size);

  char name[128];
  GetPrivateProfileString(zel::kSection, zel::kFontNameKey, zel::kDefaultFontName, name, sizeof name,
                          zel::kProfile);
  SetDlgItemText(dialog, IDC_FONTNAME, name);
  lstrcpyn(lf.lfFaceName, name, 31);

  int width = static_cast<int>(
      GetPrivateProfileInt(zel::kSection, zel::kWidthKey, zel::kDefaultWidth, zel::kProfile));
  SetDlgItemInt(dialog, IDC_WIDTH, static_cast<UINT>(width), TRUE);
  return dialog != nullptr;
}

BOOL BLD_OKUDCFunc(HWND dialog) {
  if (!write_settings(dialog, ok_buffer)) return FALSE;  // stays open for corrections
  DestroyWindow(dialog);
  SendMessage(MainhWnd, WM_CLOSE, 0, 0);
  return TRUE;
}

BOOL BLD_ApplyUDCFunc(HWND dialog) {
  write_settings(dialog, apply_buffer);
  return TRUE;
}

BOOL BLD_CancelUDCFunc(HWND) {
  SendMessage(MainhWnd, WM_CLOSE, 0, 0);
  return TRUE;
}
