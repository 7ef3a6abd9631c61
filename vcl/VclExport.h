#pragma once
// What the layer's shared library exports (the package and the IDE share one copy of it).
#define VCL_EXPORT __attribute__((visibility("default")))
