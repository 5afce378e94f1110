/*
 * Hands the program's arguments to MAIN_Main and returns its status.
 */
#include "main.h"

int main(int argc, char **argv) { return MAIN_Main(argc, argv); }
