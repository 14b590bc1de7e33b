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

// One number setting: read from its edit, checked, and written. False (after
// the message) when it was refused or could not be written.
BOOL write_number(HWND dialog, int control, const char* (*problem_of)(bool, int), const char* key,
                  const char* not_set, char (&buffer)[128]) {
  BOOL is_number = FALSE;
  int value = static_cast<int>(GetDlgItemInt(dialog, control, &is_number, TRUE));
  if (const char* problem = problem_of(is_number != FALSE, value)) {
    complain(dialog, problem);
    return FALSE;
  }
  wsprintf(buffer, "%d", value);
  if (!write_setting(key, buffer)) {
    complain(dialog, not_set);
    return FALSE;
  }
  return TRUE;
}

// The three checks and writes of OK and Apply, each made whether or not an
// earlier one failed; true when all three values were written.
BOOL write_settings(HWND dialog, char (&buffer)[128]) {
  BOOL size_written = write_number(dialog, IDC_FONTSIZE, zel::font_size_problem, zel::kFontSizeKey,
                                   zel::kFontSizeNotSet, buffer);

  BOOL name_written = FALSE;
  GetDlgItemText(dialog, IDC_FONTNAME, buffer, 128);
  if (const char* problem = zel::font_name_problem(buffer)) {
    complain(dialog, problem);
  } else if (!write_setting(zel::kFontNameKey, buffer)) {
    complain(dialog, zel::kFontNameNotSet);
  } else {
    name_written = TRUE;
  }

  BOOL width_written = write_number(dialog, IDC_WIDTH, zel::width_problem, zel::kWidthKey,
                                    zel::kWidthNotSet, buffer);
  return size_written && name_written && width_written;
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
  GetPrivateProfileString(zel::kSection, zel::kFontNameKey, zel::kDefaultFontName, name,
                          sizeof name, zel::kProfile);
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
