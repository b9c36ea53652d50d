// The precompiled headers are built with this target and reused by all others.
