// Stand-in for the shared resources until pictures and fonts exist: nothing to load or show.
#include "feres.h"

void FERES_LoadCommonResources() {}
void FERES_FreeCommonResources() {}
void FERES_ShowLegalPicture() {}
void FERES_ShowTitlePicture() {}
void FERES_ShowLoadingPicture() {}
