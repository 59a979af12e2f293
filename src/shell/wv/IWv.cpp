/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "wv/IWv.h"

IWv::~IWv() = default;
