// Whole-file loading.
#pragma once

// Makes every loaded file pass the CRC trailer check.
void installcrchook();
