// Writing a model as text (.sa), every geometry it holds stated, so that
// reading the text gives the same model.
#pragma once

#include <string>

#include "sa/model/model.h"

std::string write_model(const model& m);
