#pragma once
// The shadow blur lives with the other raster helpers, below the overlay and
// caption drawing that share it with the compositor.
#include "Platform/Graphics/Blur.h"
