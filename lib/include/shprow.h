// The shape row table: the byte offset of every row of a shape, so that filtered drawing
// finds a source row without a multiplication.
#pragma once

#include "shape.h"

#include <cstdint>

constexpr int SHAPEROW_MAX = 756; // rows the table holds

// Entry k is k x the row bytes of the shape it was last made for.
extern int32_t shaperowtable[SHAPEROW_MAX];

// Makes the table cover the shape (restarting when its row bytes differ from the last
// shape's). 1 when it does; a shape taller than SHAPEROW_MAX rows is reported and answers 0.
int initshaperowtbl(const SHAPEHEADER *shape);
