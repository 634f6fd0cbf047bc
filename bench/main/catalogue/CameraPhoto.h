#pragma once
// A 6000 x 4000 baseline JPEG with the detail of a photograph, written once
// under the catalogue benchmarks' folder; its path.

#include <QString>

QString CameraJpeg();
