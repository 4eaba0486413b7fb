#pragma once
// Fixtures for media tests: a private temporary folder, barcode movies and the
// ffmpeg command line for fixtures our writer does not make.
#include "../Support/BarcodeMovie.h"
#include "../Support/RunCommand.h"
#include "../Support/TempDir.h"
