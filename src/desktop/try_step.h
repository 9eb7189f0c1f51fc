// Runs one step of a sequence of Status-answering steps: the first failure ends the sequence.
#pragma once

#define KAVO_TRY(step)                                  \
    do {                                                \
        if (::kavo::desktop::Status failed_ = (step)) { \
            return failed_;                             \
        }                                               \
    } while (false)
