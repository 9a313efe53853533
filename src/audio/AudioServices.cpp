/*
 * Holds the single set of runner hooks, created on first use.
 */
#include "audio/AudioServices.h"

AudioServices& Audio_Services()
{
    static AudioServices services;
    return services;
}
