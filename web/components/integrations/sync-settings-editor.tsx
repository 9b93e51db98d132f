"use client";

import * as React from "react";

import { Button } from "@/components/ui/button";
import { ButtonGroup } from "@/components/ui/button-group";
import { Checkbox } from "@/components/ui/checkbox";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import {
  MAPPING_PROPERTY_TYPES,
  NONE_VALUE,
  optionAt,
  optionValue,
  statusRefFor,
  toggleDoneValue,
  withDoneValue,
} from "@/lib/integrations/source-settings";
import type { SourceConfig, SourceProperty, SourceSettings, UnitPropertyRef } from "@/lib/types";
import { Row } from "./channel-mapping-editor";
import { PropertySelect } from "./property-select";

export interface SyncSettingsEditorProps {
  schema: readonly SourceProperty[];
  mode: SourceConfig["mode"];
  onModeChange: (mode: SourceConfig["mode"]) => void;
  settings: SourceSettings;
  /** Merges a partial change into the working copy's settings. */
  onSettingsChange: (change: Partial<SourceSettings>) => void;
}

/** Import only, or sync back; and which columns give the estimate and receive time, status and done date. */
export function SyncSettingsEditor({ schema, mode, onModeChange, settings, onSettingsChange }: SyncSettingsEditorProps) {
  const status = settings.status ?? null;
  const statusProperty = status ? schema.find((property) => property.id === status.propertyId) : undefined;
  const statusOptions = statusProperty?.options ?? [];
  const doneIndex = status && status.doneValue !== "" ? statusOptions.findIndex((option) => option.name === status.doneValue) : -1;

  return (
    <div className="space-y-3">
      <div className="space-y-1.5">
        <ButtonGroup>
          {(["sync", "import"] as const).map((candidate) => (
            <Button
              key={candidate}
              size="xs"
              variant={mode === candidate ? "default" : "ghost"}
              aria-pressed={mode === candidate}
              onClick={() => onModeChange(candidate)}
            >
              {candidate === "sync" ? "Sync back" : "Import only"}
            </Button>
          ))}
        </ButtonGroup>
        <p className="text-xs text-muted-foreground">
          {mode === "sync"
            ? "Time tracked, completion and done date are written back to the columns below."
            : "Rows are imported as tasks; nothing is ever written to Notion."}
        </p>
      </div>
      <UnitPropertyRow
        label="Estimate"
        hint="→ task duration at import"
        schema={schema}
        value={settings.estimate}
        onChange={(estimate) => onSettingsChange({ estimate })}
      />
      {mode === "sync" && (
        <>
          <UnitPropertyRow
            label="Time tracked"
            hint="total, overwritten"
            schema={schema}
            value={settings.time}
            onChange={(time) => onSettingsChange({ time })}
          />
          <Row label="Status" hint="set when task is done">
            <PropertySelect
              aria-label="Status"
              schema={schema}
              types={MAPPING_PROPERTY_TYPES.status}
              value={status?.propertyId}
              expectedType={status?.propertyType}
              placeholder="No property"
              size="sm"
              className="w-[170px]"
              onChange={(property) => onSettingsChange({ status: property ? statusRefFor(property) : null })}
            />
            {status && statusOptions.length > 0 && (
              <Select
                value={doneIndex >= 0 ? optionValue(doneIndex) : NONE_VALUE}
                onValueChange={(next) => {
                  const option = optionAt(statusOptions, next);
                  onSettingsChange({ status: withDoneValue(status, option ? option.name : "") });
                }}
              >
                <SelectTrigger aria-label="Value when done" className="h-8 w-[170px] text-xs">
                  <SelectValue placeholder="Value when done" />
                </SelectTrigger>
                <SelectContent>
                  <SelectItem value={NONE_VALUE} className="text-xs text-muted-foreground">
                    Don&apos;t change status
                  </SelectItem>
                  {statusOptions.map((option, index) => (
                    <SelectItem key={option.id} value={optionValue(index)} className="text-xs">
                      {option.name}
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
            )}
          </Row>
          {status && statusOptions.length > 0 && (
            <Row label="Done values" hint="Notion → task done">
              <div className="flex flex-wrap justify-end gap-3" role="group" aria-label="Done values">
                {statusOptions.map((option) => {
                  const id = `done-value-${option.id}`;
                  return (
                    <label key={option.id} htmlFor={id} className="flex items-center gap-1.5 text-xs">
                      <Checkbox
                        id={id}
                        checked={(status.doneValues ?? []).includes(option.name)}
                        onCheckedChange={() => onSettingsChange({ status: toggleDoneValue(status, option.name) })}
                      />
                      {option.name}
                    </label>
                  );
                })}
              </div>
            </Row>
          )}
          <Row label="Done date" hint="day of completion">
            <PropertySelect
              aria-label="Done date"
              schema={schema}
              types={MAPPING_PROPERTY_TYPES.doneDate}
              value={settings.doneDate?.propertyId}
              placeholder="No property"
              size="sm"
              className="w-[170px]"
              onChange={(property) =>
                onSettingsChange({ doneDate: property ? { propertyId: property.id, propertyName: property.name } : null })
              }
            />
          </Row>
        </>
      )}
    </div>
  );
}

interface UnitPropertyRowProps {
  label: string;
  hint: string;
  schema: readonly SourceProperty[];
  value: UnitPropertyRef | null | undefined;
  onChange: (value: UnitPropertyRef | null) => void;
}

/** A number column with the unit its numbers are read in. */
function UnitPropertyRow({ label, hint, schema, value, onChange }: UnitPropertyRowProps) {
  return (
    <Row label={label} hint={hint}>
      <PropertySelect
        aria-label={label}
        schema={schema}
        types={MAPPING_PROPERTY_TYPES.time}
        value={value?.propertyId}
        placeholder="No property"
        size="sm"
        className="w-[170px]"
        onChange={(property) =>
          onChange(property ? { propertyId: property.id, propertyName: property.name, unit: value?.unit ?? "hours" } : null)
        }
      />
      {value && (
        <Select value={value.unit} onValueChange={(unit) => onChange({ ...value, unit: unit === "minutes" ? "minutes" : "hours" })}>
          <SelectTrigger aria-label={`${label} unit`} className="h-8 w-[170px] text-xs">
            <SelectValue />
          </SelectTrigger>
          <SelectContent>
            <SelectItem value="hours" className="text-xs">Hours (1.5 = 1h30)</SelectItem>
            <SelectItem value="minutes" className="text-xs">Minutes</SelectItem>
          </SelectContent>
        </Select>
      )}
    </Row>
  );
}
