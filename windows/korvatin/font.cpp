// The Font... button: the font dialog, and the choice shown in the dialog.
#include "korvatin.h"

BOOL Font(HWND dialog) {
  lf.lfWidth = 0;
  lf.lfEscapement = 0;
  lf.lfWeight = 0;
  lf.lfItalic = 0;
  lf.lfUnderline = 0;
  lf.lfStrikeOut = 0;
  lf.lfQuality = 0;
  lf.lfPitchAndFamily = 0;
  int size = GetFont(&lf, dialog);
  if (size == 0) return FALSE;
  SetDlgItemText(dialog, IDC_FONTNAME, lf.lfFaceName);
  SetDlgItemInt(dialog, IDC_FONTSIZE, static_cast<UINT>(size), TRUE);
  return TRUE;
}
