#include "playout/programstall.h"

ProgramStallKind classifyProgramStall(const ProgramStallSample&)
{
    return ProgramStallKind::None;
}

const char* stallKindName(ProgramStallKind kind)
{
    switch (kind) {
    case ProgramStallKind::Render:
        return "render";
    case ProgramStallKind::OnAirFrames:
        return "on-air-frames";
    case ProgramStallKind::None:
        break;
    }
    return "none";
}
