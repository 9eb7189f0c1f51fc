// Runs one step of a sequence of steps answering Result<>: the first failure ends the sequence
// with its text.
#pragma once

#define KAVO_TRY(step)                             \
    do {                                           \
        if (auto done_ = (step); !done_) {         \
            return ::kavo::Failure{done_.error()}; \
        }                                          \
    } while (false)
