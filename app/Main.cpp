#include "app/TamberloApplication.h"

START_JUCE_APPLICATION (TamberloApplication)
