/*
 * Holds the one hook table that input and shell share.
 */
#include "input/InputServices.h"

namespace {

InputServices s_services;

} // namespace

InputServices& Input_Services()
{
    return s_services;
}
