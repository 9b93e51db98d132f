"use client";

import * as React from "react";
import * as DialogPrimitive from "@radix-ui/react-dialog";
import { AnimatePresence, motion } from "framer-motion";
import { ChevronDown, ChevronUp } from "lucide-react";
import { cn } from "@/lib/utils";
import { AnimatedCheckbox } from "./animated-checkbox";
import { Button } from "./button";
import { CENTRED_LAYER_CLASSES, Dialog, DialogOverlay, DialogPortal, LayeredContent } from "./dialog";

export interface ExpandableDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  headerValue?: string;
  headerPlaceholder?: string;
  onHeaderChange?: (value: string) => void;
  headerDisabled?: boolean;
  /** Key handler of the title input. */
  onKeyDown?: React.KeyboardEventHandler<HTMLInputElement>;
  /** Replaces the title input. */
  customHeader?: React.ReactNode;
  /** Drawn after the title. */
  headerActions?: React.ReactNode;
  showCheckbox?: boolean;
  checkboxChecked?: boolean;
  onCheckboxChange?: (checked: boolean) => void;
  children?: React.ReactNode;
  showMoreContent?: React.ReactNode;
  /** Controls the expansion together with `onShowMoreToggle`; without it the dialog keeps its own. */
  showMoreExpanded?: boolean;
  onShowMoreToggle?: (expanded: boolean) => void;
  footerLeftActions?: React.ReactNode;
  hideFooter?: boolean;
  /** Float below the dialog's bottom right corner. */
  actionButtons?: React.ReactNode;
  /** Float above the dialog's top left corner. */
  topLeftActions?: React.ReactNode;
  /** Shown in a pill near the bottom of the window while the dialog is open. */
  keyboardHints?: React.ReactNode;
  /** A max-width class. */
  maxWidth?: string;
  className?: string;
}

const hasContent = (node: React.ReactNode) => React.Children.toArray(node).length > 0;

export function ExpandableDialog({
  open,
  onOpenChange,
  headerValue,
  headerPlaceholder = "Title",
  onHeaderChange,
  headerDisabled = false,
  onKeyDown,
  customHeader,
  headerActions,
  showCheckbox = false,
  checkboxChecked = false,
  onCheckboxChange,
  children,
  showMoreContent,
  showMoreExpanded,
  onShowMoreToggle,
  footerLeftActions,
  hideFooter = false,
  actionButtons,
  topLeftActions,
  keyboardHints,
  maxWidth = "max-w-[600px]",
  className,
}: ExpandableDialogProps) {
  const [ownExpanded, setOwnExpanded] = React.useState(false);
  const controlled = showMoreExpanded !== undefined;
  const expanded = controlled ? showMoreExpanded : ownExpanded;
  const titleRef = React.useRef<HTMLInputElement>(null);
  const contentRef = React.useRef<HTMLDivElement>(null);

  // Each opening starts collapsed unless the caller holds the expansion.
  React.useEffect(() => {
    if (!open) setOwnExpanded(false);
  }, [open]);

  const hasBody = hasContent(children) || hasContent(showMoreContent);
  const checkboxShown = showCheckbox && onCheckboxChange !== undefined;
  const focusTitle = customHeader === undefined && !headerDisabled && !checkboxShown;

  const toggle = () => {
    const next = !expanded;
    if (!controlled) setOwnExpanded(next);
    onShowMoreToggle?.(next);
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogPortal>
        <DialogOverlay />
        <LayeredContent
          ref={contentRef}
          aria-describedby={undefined}
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            if (focusTitle) titleRef.current?.focus();
            else contentRef.current?.focus();
          }}
          className={cn(
            "fixed z-50 flex w-[calc(100%-2rem)] flex-col rounded-xl bg-background shadow-2xl duration-150 focus:outline-none data-[state=open]:animate-in data-[state=closed]:animate-out data-[state=closed]:fade-out-0 data-[state=open]:fade-in-0 data-[state=closed]:zoom-out-95 data-[state=open]:zoom-in-95",
            CENTRED_LAYER_CLASSES,
            maxWidth,
            className,
          )}
        >
          <DialogPrimitive.Title className="sr-only">{headerValue || headerPlaceholder}</DialogPrimitive.Title>

          {topLeftActions && (
            <motion.div
              className="absolute -top-16 left-0 flex items-center gap-2"
              initial={{ opacity: 0, y: 8 }}
              animate={{ opacity: 1, y: 0 }}
              transition={{ delay: 0.1, duration: 0.2 }}
            >
              {topLeftActions}
            </motion.div>
          )}

          <div className="flex items-center gap-3 px-5 pt-5">
            {checkboxShown && <AnimatedCheckbox checked={checkboxChecked} onChange={onCheckboxChange} />}
            {customHeader ?? (
              <input
                ref={titleRef}
                value={headerValue ?? ""}
                placeholder={headerPlaceholder}
                disabled={headerDisabled}
                onChange={(event) => onHeaderChange?.(event.target.value)}
                onKeyDown={onKeyDown}
                className={cn(
                  "min-w-0 flex-1 border-0 bg-transparent text-xl font-semibold outline-none placeholder:text-muted-foreground/60 disabled:cursor-default",
                  checkboxChecked && "text-muted-foreground line-through opacity-60",
                )}
              />
            )}
            {headerActions}
          </div>

          <AnimatePresence initial={false}>
            {hasBody && expanded && (
              <motion.div
                key="body"
                className="overflow-hidden"
                initial={{ height: 0, opacity: 0 }}
                animate={{ height: "auto", opacity: 1 }}
                exit={{ height: 0, opacity: 0 }}
                transition={{ duration: 0.2, ease: "easeInOut" }}
              >
                <div className="space-y-3 px-5 pt-3">
                  {children}
                  {showMoreContent}
                </div>
              </motion.div>
            )}
          </AnimatePresence>

          {hideFooter ? (
            <div className="pb-5" />
          ) : (
            <div className="flex items-center gap-2 px-3 pb-3 pt-4">
              <div className="flex min-w-0 flex-1 flex-wrap items-center gap-1">{footerLeftActions}</div>
              {hasBody && (
                <Button variant="ghost" size="xs" className="text-muted-foreground" onClick={toggle}>
                  {expanded ? "Show less" : "Show more"}
                  {expanded ? <ChevronUp className="h-3.5 w-3.5" /> : <ChevronDown className="h-3.5 w-3.5" />}
                </Button>
              )}
            </div>
          )}

          {actionButtons && (
            <motion.div
              className="absolute -bottom-16 right-0 flex items-center gap-2"
              initial={{ opacity: 0, y: -8 }}
              animate={{ opacity: 1, y: 0 }}
              transition={{ delay: 0.1, duration: 0.2 }}
            >
              {actionButtons}
            </motion.div>
          )}
        </LayeredContent>

        {keyboardHints && (
          // Outside the scaled box, so that "fixed" means the window; it takes no clicks, so it never closes the dialog.
          <div className="pointer-events-none fixed bottom-6 left-1/2 z-50 -translate-x-1/2 rounded-full border bg-popover/90 px-3 py-1.5 text-xs text-muted-foreground shadow-sm backdrop-blur">
            {keyboardHints}
          </div>
        )}
      </DialogPortal>
    </Dialog>
  );
}
