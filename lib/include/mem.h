// The library's heaps.
#pragma once

#include <cstdint>

// Makes the 16 MB main heap "RAM" once.
void initram();
int ramheapexists();
// The page-file bytes still available (free memory and free swap).
uint64_t memoryreport();
