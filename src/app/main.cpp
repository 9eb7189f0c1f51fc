#include "app/startup.h"

int main(int argc, char** argv) { kavo::app::run(argc, argv); }
