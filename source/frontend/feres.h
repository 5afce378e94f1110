// The front end's shared resources and full-screen pictures.
#pragma once

void FERES_LoadCommonResources();
void FERES_FreeCommonResources();
void FERES_ShowLegalPicture();
void FERES_ShowTitlePicture();
void FERES_ShowLoadingPicture();
