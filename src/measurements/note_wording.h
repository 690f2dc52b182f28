#pragma once

#include <string>
#include <string_view>

#include "measurements/load_notes.h"

// The words for the notes of the load, one set for the box "Hinweis" and the lab report.
namespace hartmann {

// The lines of a kind, behind their count ("3 Zeilen ohne Komma"): "ohne Komma", …
std::string_view KindOfLines(NoteKind kind);

// What the line rules made of a noted line: "keine Zahl, zählt als 0", … A line without a
// comma repeats the pair before it, or counts as (0, 0) when no line before it has a comma.
std::string WhatTheRulesDid(const LoadNotes& notes, const NotedLine& noted);

// One line of advice from what the noted lines suggest ("Tipp: leere Zeilen weglassen."); empty
// when they suggest nothing.
std::string NoteAdvice(const LoadNotes& notes);

}  // namespace hartmann
