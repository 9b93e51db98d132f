"use client";

import * as React from "react";
import { Pie, PieChart, Sector, type PieSectorShapeProps } from "recharts";

import { useTimezone } from "@/lib/dates/timezone";
import {
  deriveTimeDistribution, formatChartMinutes, innerEmphasis, outerEmphasis, type ChartHover, type RingSegment, type TimeDistribution,
} from "@/lib/tasks/time-distribution";
import type { Tag, Task } from "@/lib/types";
import { cn } from "@/lib/utils";

export interface TimeDistributionChartProps {
  tasks: readonly Task[];
  tags: readonly Tag[];
  /** The wrapped-up day, a machine-local day start. */
  date: Date;
}

const SIZE = 200;
// What both rings share: centred, 2 px strokes in the page colour, drawn in over 800 ms.
const RING = {
  dataKey: "value",
  nameKey: "name",
  cx: "50%",
  cy: "50%",
  stroke: "hsl(var(--background))",
  strokeWidth: 2,
  animationDuration: 800,
  isAnimationActive: true,
} as const;

/** The square box the rings are drawn in. */
const Chart = React.forwardRef<HTMLDivElement, React.HTMLAttributes<HTMLDivElement>>(({ className, ...props }, ref) => (
  <div ref={ref} data-chart="" className={cn("mx-auto aspect-square max-h-[200px] w-full max-w-[200px]", className)} {...props} />
));
Chart.displayName = "Chart";

function Dot({ color, size }: { color: string; size: 8 | 10 | 12 }) {
  return <span aria-hidden className="shrink-0 rounded-full" style={{ backgroundColor: color, width: size, height: size }} />;
}

function Line({ segment, label, dimmed = false, dot = 10 }: { segment: RingSegment; label: string; dimmed?: boolean; dot?: 8 | 10 }) {
  return (
    <div className={cn("flex items-center gap-2 text-xs", dimmed && "text-muted-foreground")}>
      <Dot color={segment.fill} size={dot} />
      <span className="min-w-0 flex-1 truncate">{label}</span>
      <span className="tabular-nums">{formatChartMinutes(segment.value)}</span>
    </div>
  );
}

function ReadOut({ dist, hover }: { dist: TimeDistribution; hover: ChartHover }) {
  const label = (s: RingSegment) => dist.labels[s.name] ?? s.name;
  if (!hover) return <p className="text-center text-xs text-muted-foreground">Hover to see details</p>;
  if (hover.ring === "parent") {
    const context = dist.inner[hover.index];
    if (!context) return null;
    const linked = dist.outer.filter((s) => s.parentKey === context.name);
    return (
      <div className="space-y-1">
        <Line segment={context} label={label(context)} />
        {linked.length > 0 && <div className="h-px bg-border" />}
        {linked.map((s) => <Line key={s.name} segment={s} label={label(s)} dimmed dot={8} />)}
      </div>
    );
  }
  const segment = dist.outer[hover.index];
  if (!segment) return null;
  const parent = segment.parentKey ? dist.inner.find((s) => s.name === segment.parentKey) : undefined;
  return (
    <div className="space-y-1">
      {parent && (
        <>
          <Line segment={parent} label={label(parent)} dimmed dot={8} />
          <div className="h-px bg-border" />
        </>
      )}
      <Line segment={segment} label={label(segment)} />
    </div>
  );
}

function ringShape(emphasis: (index: number) => { opacity: number; grown: boolean }, growth: number) {
  return function RingSector(props: PieSectorShapeProps) {
    const { opacity, grown } = emphasis(props.index);
    const { cx = 0, cy = 0 } = props;
    return (
      <g
        data-testid="chart-segment"
        style={{
          opacity,
          transform: grown ? `scale(${growth})` : "scale(1)",
          transformOrigin: `${cx}px ${cy}px`,
          transition: "opacity 0.2s ease-out, transform 0.2s ease-out",
        }}
      >
        <Sector {...props} />
      </g>
    );
  };
}

/** How the minutes of the day's finished tasks divide between contexts (inner ring) and channels (outer ring). */
export function TimeDistributionChart({ tasks, tags, date }: TimeDistributionChartProps) {
  const zone = useTimezone();
  const dist = React.useMemo(() => deriveTimeDistribution(tasks, tags, date, zone), [tasks, tags, date, zone]);
  const [hover, setHover] = React.useState<ChartHover>(null);
  const innerShape = React.useMemo(() => ringShape((i) => innerEmphasis(dist, i, hover), 1.05), [dist, hover]);
  const outerShape = React.useMemo(() => ringShape((j) => outerEmphasis(dist, j, hover), 1.03), [dist, hover]);

  return (
    <section data-testid="time-distribution-chart" className="space-y-3 rounded-lg border bg-card p-4">
      <div>
        <h3 className="text-sm font-semibold">Time by channel</h3>
        <p className="text-xs text-muted-foreground">How is your time distributed across channels?</p>
      </div>
      {dist.totalMinutes === 0 ? (
        <p className="py-4 text-center text-sm text-muted-foreground">No completed tasks yet</p>
      ) : (
        <>
          <Chart>
            <PieChart width={SIZE} height={SIZE}>
              <Pie
                data={dist.inner}
                {...RING}
                innerRadius={38}
                outerRadius={62}
                animationBegin={0}
                shape={innerShape}
                onMouseEnter={(_, index) => setHover({ ring: "parent", index, name: dist.inner[index]?.name ?? "" })}
                onMouseLeave={() => setHover(null)}
              />
              <Pie
                data={dist.outer}
                {...RING}
                innerRadius={65}
                outerRadius={80}
                animationBegin={200}
                shape={outerShape}
                onMouseEnter={(_, index) => setHover({ ring: "child", index, name: dist.outer[index]?.name ?? "" })}
                onMouseLeave={() => setHover(null)}
              />
            </PieChart>
          </Chart>
          <div data-testid="chart-read-out" className="h-16 overflow-hidden rounded-md bg-secondary px-3 py-2">
            <ReadOut dist={dist} hover={hover} />
          </div>
          <ul data-testid="chart-legend" className="space-y-1.5">
            {dist.inner.map((segment) => (
              <li key={segment.name} className="flex items-center gap-2 text-sm">
                <Dot color={segment.fill} size={12} />
                <span className="min-w-0 flex-1 truncate">{dist.labels[segment.name] ?? segment.name}</span>
                <span className="tabular-nums text-muted-foreground">{formatChartMinutes(segment.value)}</span>
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}
