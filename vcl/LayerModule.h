#pragma once
// The layer's modules (the web engine, the network) are libraries of their own, installed
// beside libvcl and loaded on first use, so that a program pays for them only when it uses
// them. Internal to the layer.
#include <QString>

// The entry point Symbol of the module FileName: the file OverrideVariable names when set,
// else the one beside libvcl, else the loader's search path. The module stays loaded. Returns
// nullptr with the reasons in *Error; What names the module in them ("web engine module").
void* LoadLayerModule(const char* FileName, const char* OverrideVariable, const char* Symbol,
                      const QString& What, QString* Error);
