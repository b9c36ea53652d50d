// SPDX-License-Identifier: GPL-3.0-or-later
// The precompiled headers are built with this target and reused by all others.
