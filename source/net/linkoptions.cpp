// The front-end settings every link game starts from.
#include "link.h"

#include "fe.h"

void LINK_SetLinkOptions() {
    FE_settings.byte(FE_VIEWSIDE0) = FE_VIEWPRESS; // fielding camera
    FE_settings.byte(FE_VIEWSIDE1) = FE_VIEWFIELD; // batting camera
    FE_settings.byte(FE_TVCAMERA) = 0;
}
