#include "SearchEngines.h"
