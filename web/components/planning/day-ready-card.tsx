"use client";

import { motion } from "framer-motion";
import { ArrowLeft, Sparkles } from "lucide-react";

import { Button } from "@/components/ui/button";
import type { Task } from "@/lib/types";

const rise = (index: number) => ({
  initial: { opacity: 0, y: 12 },
  animate: { opacity: 1, y: 0 },
  transition: { delay: 0.1 + index * 0.1, duration: 0.3 },
});

/** What a started day shows: its highlight and the way back into the steps. */
export function DayReadyCard({ highlight, onEdit }: { highlight: Task | null; onEdit: () => void }) {
  return (
    <div data-testid="day-ready" className="flex flex-col items-center gap-4 py-10 text-center">
      <motion.div
        initial={{ scale: 0 }}
        animate={{ scale: 1 }}
        transition={{ delay: 0.2, type: "spring", stiffness: 260, damping: 18 }}
        className="flex h-16 w-16 items-center justify-center rounded-full bg-primary/10 text-primary"
      >
        <Sparkles size={28} />
      </motion.div>
      <motion.h2 {...rise(1)} className="text-2xl font-semibold">
        Your day is ready!
      </motion.h2>
      <motion.p {...rise(2)} className="max-w-sm text-sm text-muted-foreground">
        Your daily ritual has been saved. Check your timeline to see your planned tasks.
      </motion.p>
      {highlight && (
        <motion.div {...rise(3)} className="w-full max-w-sm rounded-lg bg-primary/10 px-4 py-3">
          <p className="text-xs font-medium uppercase text-primary">Today&apos;s highlight</p>
          <p className="font-medium">{highlight.title}</p>
        </motion.div>
      )}
      <motion.div {...rise(4)}>
        <Button variant="outline" onClick={onEdit}>
          <ArrowLeft size={16} />
          (Re)edit planning
        </Button>
      </motion.div>
    </div>
  );
}
