// The FAT data store: reading a content chain, and how many records a content takes.
//
// Every chain number is checked against the data region (DiscoDanado otherwise; a chain
// that loops is damage).
#pragma once

#include <string>

#include "disco/disco_abierto.h"

namespace tovarn {

// The content of the chain from data record `primero` of that side's FAT partition.
std::string FATloaddata(DiscoAbierto& disco, Lado lado, long long primero);

// Data records a content of `longitud` characters takes (at least 1).
long long FATbloques_para(long long longitud);

}  // namespace tovarn
