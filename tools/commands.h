#pragma once
// The subcommands of skarnwar-data; each lives in its own tools/cmd_*.cpp and
// returns the process exit code.
int CmdPack(int argc, char** argv);   // pack -o OUT [--zip] [--no-cipher] -C ROOT FILE...
int CmdCat(int argc, char** argv);    // cat [-C DIR] NAME
int CmdBmp(int argc, char** argv);    // bmp IN.bmp OUT.ppm
int CmdLevel(int argc, char** argv);  // level [-C DIR] FILE [--save OUT]
int CmdXm(int argc, char** argv);     // xm IN.xm OUT.wav [--loops N] [--seconds S]
int CmdSound(int argc, char** argv);  // sound IN OUT.wav
int CmdRun(int argc, char** argv);    // run [-C DIR] LEVEL ...: plays a level headless
int CmdBuild(int argc, char** argv);  // build -o DIR: makes the data set from data/
