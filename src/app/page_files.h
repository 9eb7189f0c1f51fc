// The page files embedded at build time (generated from the page build in the build tree).
#pragma once

#include <span>

#include "framework/embedded.h"

std::span<const kavo::framework::EmbeddedFile> kavo_page_files();
