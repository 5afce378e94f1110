// The player database.
#pragma once

void PLAYERDB_Load();
void PLAYERDB_Free();
