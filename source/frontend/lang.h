// The language table.
#pragma once

// The language number 0 or 1 stored in the language file; 0 when missing or out of range.
int LANG_ReadSetting();
void LANG_Load(int language);
int LANG_GetLanguage();
// String n of the current table; an empty string when n is out of range.
const char *LANG_GetString(int n);
void LANG_Free();
