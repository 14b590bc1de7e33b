// The common font dialog, returning the chosen point size rounded to whole
// points, or 0 when the user cancels.
#include "korvatin.h"

#include <commdlg.h>

#include "settings_rules.h"

int GetFont(LOGFONT* font, HWND owner) {
  CHOOSEFONT cf = {};
  cf.lStructSize = sizeof cf;  // the Win32 structure's size
  cf.hwndOwner = owner;
  cf.hDC = nullptr;
  cf.lpLogFont = font;
  cf.Flags = CF_SCREENFONTS | CF_SHOWHELP | CF_ANSIONLY | CF_LIMITSIZE | CF_FORCEFONTEXIST;
  if (font->lfHeight != 0) cf.Flags |= CF_INITTOLOGFONTSTRUCT;
  cf.rgbColors = RGB(0, 0, 0);
  cf.nFontType = SCREEN_FONTTYPE;
  cf.nSizeMin = 5;
  cf.nSizeMax = 36;
  if (!ChooseFont(&cf)) return 0;
  return zel::rounded_points(cf.iPointSize);
}
