#pragma once
#if defined(VCL_LIBRARY)
#define VCL_EXPORT __attribute__((visibility("default")))
#else
#define VCL_EXPORT __attribute__((visibility("default")))
#endif
